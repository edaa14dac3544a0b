// The program's version lives in one place, the CMake project; the interface build reads it from there.
import { readFileSync } from 'node:fs';
import { fileURLToPath } from 'node:url';

/** The VERSION of the `project(...)` call in a CMakeLists.txt text; throws when there is none. */
export function projectVersionOf(cmakeText: string): string {
  const call = /^\s*project\s*\(([^)]*)\)/im.exec(cmakeText);
  const version = call ? /\bVERSION\s+(\d+(?:\.\d+){0,3})\b/.exec(call[1]) : null;
  if (!version) throw new Error('CMakeLists.txt: the project() call names no VERSION');
  return version[1];
}

/** The version of the repository's CMake project (the build tools run with this file under file:). */
export function projectVersion(
  cmakeLists: string = fileURLToPath(new URL('../CMakeLists.txt', import.meta.url)),
): string {
  return projectVersionOf(readFileSync(cmakeLists, 'utf8'));
}
