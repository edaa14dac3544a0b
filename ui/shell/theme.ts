// The colour theme: "dark" unless the workstation chose "light" (remembered under rv-theme).
export type Theme = 'dark' | 'light';
export const THEME_KEY = 'rv-theme';

export function readTheme(): Theme {
  try {
    return localStorage.getItem(THEME_KEY) === 'light' ? 'light' : 'dark';
  } catch {
    return 'dark';
  }
}

export function applyTheme(theme: Theme): void {
  document.documentElement.setAttribute('data-theme', theme);
}

export function storeTheme(theme: Theme): void {
  try {
    localStorage.setItem(THEME_KEY, theme);
  } catch {
    /* a full or blocked storage only loses the preference */
  }
}
