// The stored text of the document: two-space indented JSON, top-level keys in their fixed
// order followed by any unknown keys in the order they were read. Inside records, keys keep
// the order in which their writer created them, which JSON.stringify already honours.

import { DOCUMENT_KEY_ORDER, KNOWN_KEYS } from './defaults';
import type { DatabaseDocument } from './types';

const hasOwn = (o: object, k: string) => Object.prototype.hasOwnProperty.call(o, k);

/**
 * Only the top level needs reordering, so this builds one shallow object (a few dozen keys)
 * and lets a single JSON.stringify pass do the rest: no replacer, no second walk of the tree.
 */
export function orderTopLevel(doc: DatabaseDocument): Record<string, unknown> {
  const out: Record<string, unknown> = {};
  for (const key of DOCUMENT_KEY_ORDER) {
    if (hasOwn(doc, key)) out[key] = doc[key];
  }
  for (const key of Object.keys(doc)) {
    if (!KNOWN_KEYS.has(key)) out[key] = doc[key];
  }
  return out;
}

/** Absent (undefined) values are dropped by the serialiser; null is written as null. */
export function serializeDocument(doc: DatabaseDocument): string {
  return JSON.stringify(orderTopLevel(doc), null, 2);
}
