// Pages read their lists once on opening and again after every change they save; a failed read
// leaves what was shown and says so, and the first answer, good or bad, ends the loading state.

import { useCallback, useEffect, useState, type Dispatch, type SetStateAction } from 'react';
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

  const reload = useCallback(async () => {
    try {
      setValue(await load());
    } catch (err) {
      Toast.error(`Load failed: ${errorText(err)}`);
    } finally {
      setLoading(false);
    }
  }, [load]);

  useEffect(() => {
    void reload();
  }, [reload]);

  return { value, setValue, loading, reload };
}
