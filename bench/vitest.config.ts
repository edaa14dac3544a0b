import { defineConfig } from 'vitest/config';

// Benchmarks report figures beside their floor; they are run by hand (see bench/README.md) and
// never by the test command.
export default defineConfig({
  test: {
    globals: true,
    include: ['bench/**/*.bench.ts'],
    environment: 'node',
    testTimeout: 30 * 60 * 1000,
    hookTimeout: 5 * 60 * 1000,
    // One worker: the machine is shared and timings must not compete with each other.
    pool: 'forks',
    maxWorkers: 1,
    fileParallelism: false,
    // The five-year document is a few hundred megabytes as text; give the worker room for it.
    execArgv: ['--max-old-space-size=12288'],
  },
});
