import { defineConfig } from 'vitest/config';

// Journeys in the real window program: one program at a time (it is a single-instance app and
// the machine has two cores), generous timeouts for its start.
export default defineConfig({
  test: {
    globals: true,
    include: ['tests/e2e/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 120000,
    hookTimeout: 60000,
  },
});
