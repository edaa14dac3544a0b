// Pages read their lists once on opening and again after every change they save; a failed read
// leaves what was shown and says so, and the first answer, good or bad, ends the loading state.

import { useCallback, useEffect, useRef, useState, type Dispatch, type SetStateAction } from 'react';
import { Toast } from './toast';
import { errorText } from './ports';

export interface Loaded<T> {
  value: T;
  setValue: Dispatch<SetStateAction<T>>;
  loading: boolean;
  reload: () => Promise<void>;
}

/** `load` should be a stable function (module level or memoised): a new one reads again. */
export function useLoad<T>(load: () => Promise<T>, empty: T): Loaded<T> {
  const [value, setValue] = useState<T>(empty);
  const [loading, setLoading] = useState(true);
  // A read still running when the page is left answers no one: the page it was for is gone.
  const mounted = useRef(false);
  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  const reload = useCallback(async () => {
    try {
      const next = await load();
      if (mounted.current) setValue(next);
    } catch (err) {
      if (mounted.current) Toast.error(`Load failed: ${errorText(err)}`);
    } finally {
      if (mounted.current) setLoading(false);
    }
  }, [load]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { value, setValue, loading, reload };
}
