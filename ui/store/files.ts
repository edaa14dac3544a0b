// Native dialogs and export writes. The host owns every file; these calls only hand it a
// path chosen by the user and the bytes that the interface built.
import { invoke } from './host';

export interface SaveDialogOptions {
  defaultPath: string;
  filters: { name: string; extensions: string[] }[];
  title: string;
}

/** The chosen folder, or null when the user cancelled. */
export function pickFolder(title: string): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|open', {
    options: { directory: true, multiple: false, title },
  }).then((r) => (typeof r === 'string' && r !== '' ? r : null));
}

/** The chosen file path, or null when the user cancelled. */
export function pickSavePath(options: SaveDialogOptions): Promise<string | null> {
  return invoke<string | null>('plugin:dialog|save', { options }).then((r) =>
    typeof r === 'string' && r !== '' ? r : null,
  );
}

export function writeTextFile(path: string, content: string): Promise<void> {
  return invoke('write_text_file', { path, content }).then(() => undefined);
}

export function writeBinaryFile(path: string, base64Content: string): Promise<void> {
  return invoke('write_binary_file', { path, base64Content }).then(() => undefined);
}
