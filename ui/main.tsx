// When the page's code starts, on the page's timeline beside the load's own phases.
performance.mark('rv:script');
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import '@fontsource/jost/400.css';
import '@fontsource/jost/500.css';
import '@fontsource/jost/600.css';
import '@fontsource/cormorant-garamond/500.css';
import '@fontsource/cormorant-garamond/600.css';
import '@fontsource/cormorant-garamond/700.css';
import './shell/theme.css';
import { dataApi, factoryPasskey, factoryPassword, hashPassword, randomHexId } from './store';
import { pickFolder, pickSavePath, writeBinaryFile, writeTextFile } from './store/files';
import { connectPorts } from './shared/ports';
import { App } from './shell/App';
import { beginStartSequence } from './shell/startup';
import { applyTheme, readTheme } from './shell/theme';

connectPorts({
  data: dataApi,
  files: { pickFolder, pickSavePath, writeTextFile, writeBinaryFile },
  hashPassword,
  randomHexId,
  factoryPassword: () => factoryPassword,
  factoryPasskey: () => factoryPasskey,
});

// Before the first paint, so the window never flashes the other theme.
applyTheme(readTheme());
beginStartSequence();

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
