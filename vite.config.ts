import { defineConfig } from 'vite';
import react from '@vitejs/plugin-react';
import { fileURLToPath } from 'node:url';
import { projectVersion } from './scripts/projectVersion';

// The interface runs inside Qt WebEngine 6.4, which is Chromium 102: nothing newer may reach the bundle.
export default defineConfig({
  root: fileURLToPath(new URL('./ui', import.meta.url)),
  base: '/',
  plugins: [react()],
  define: { __ROOMVALE_VERSION__: JSON.stringify(projectVersion()) },
  build: {
    target: 'chrome102',
    cssTarget: 'chrome102',
    outDir: fileURLToPath(new URL('./dist', import.meta.url)),
    emptyOutDir: true,
    assetsInlineLimit: 0,
  },
});
