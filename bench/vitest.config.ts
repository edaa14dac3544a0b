import { defineConfig } from 'vitest/config';

// Benchmarks report figures; they are run by hand (see bench/README.md), never by the test command.
export default defineConfig({
  test: {
    globals: true,
    include: ['bench/**/*.bench.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 900000,
    hookTimeout: 120000,
  },
});
