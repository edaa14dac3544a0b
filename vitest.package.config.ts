import { defineConfig } from 'vitest/config';

// The Debian package, checked after `cmake --build build --target package`: one program at a time,
// and the package checker and the program's first start are slow on a busy machine.
export default defineConfig({
  test: {
    globals: true,
    include: ['tests/package/**/*.test.ts'],
    environment: 'node',
    fileParallelism: false,
    testTimeout: 120000,
    hookTimeout: 120000,
  },
});
