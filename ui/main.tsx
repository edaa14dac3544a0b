import { StrictMode, useState } from 'react';
import { createRoot } from 'react-dom/client';
import { invoke } from './store/host';

// Placeholder entry: proves the bridge until the application shell lands.
function App() {
  const [out, setOut] = useState('');
  const run = async () => {
    try {
      setOut(JSON.stringify(await invoke('get_config')));
    } catch (e) {
      setOut(`Error: ${String(e)}`);
    }
  };
  return (
    <main style={{ fontFamily: 'sans-serif', padding: 24 }}>
      <h1>Roomvale — Hotel Management</h1>
      <button onClick={run}>Show storage configuration</button>
      <pre data-testid="out">{out}</pre>
    </main>
  );
}

createRoot(document.getElementById('root')!).render(
  <StrictMode>
    <App />
  </StrictMode>,
);
