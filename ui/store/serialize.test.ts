import { createDefaultDocument, DOCUMENT_KEY_ORDER } from './defaults';
import { overlayOnDefault } from './migrate';
import {
  forgetSerialized,
  orderTopLevel,
  parseStoredList,
  serializeDocument,
  serializeDocumentBytes,
  serializeDocumentBytesInSlices,
  serializeDocumentChunks,
  soleStoredMember,
  splitStoredMembers,
} from './serialize';
import type { DatabaseDocument } from './types';

const topKeys = (text: string) => Object.keys(JSON.parse(text));

describe('serializeDocument', () => {
  test('a new document lists every key in the fixed order, dbVersion first and backupSettings last', () => {
    const text = serializeDocument(createDefaultDocument());
    expect(topKeys(text)).toEqual(DOCUMENT_KEY_ORDER);
    expect(text.startsWith('{\n  "dbVersion": 1,\n  "rooms": [],\n  "roomTypes": [\n    {\n      "id": "1",')).toBe(true);
    expect(text.endsWith('\n  "restaurantCounter": 0,\n  "backupSettings": null\n}')).toBe(true);
    expect(text).toContain('"companyDetails": null');
  });

  test('restores the fixed order whatever order the members were set in, and keeps unknown keys in read order', () => {
    const stored = JSON.parse(
      '{"zeta":1,"backupSettings":null,"rooms":[{"number":"101","id":"r1"}],"dbVersion":1,"alpha":{"b":1,"a":2}}',
    );
    const doc = overlayOnDefault(stored);
    const keys = topKeys(serializeDocument(doc));
    expect(keys.slice(0, DOCUMENT_KEY_ORDER.length)).toEqual(DOCUMENT_KEY_ORDER);
    expect(keys.slice(DOCUMENT_KEY_ORDER.length)).toEqual(['zeta', 'alpha']);
    // Inside records the writer's order stands.
    const text = serializeDocument(doc);
    expect(text).toContain('{\n      "number": "101",\n      "id": "r1"\n    }');
    expect(text).toContain('"alpha": {\n    "b": 1,\n    "a": 2\n  }');
  });

  test('absent values are dropped, null is kept', () => {
    const doc = createDefaultDocument() as DatabaseDocument;
    doc.rooms = [{ id: 'r1', number: '1', typeId: '1', floor: '1st Floor', status: 'available', maintenanceNote: undefined }];
    (doc as Record<string, unknown>).printConfig = undefined;
    const text = serializeDocument(doc);
    expect(text).not.toContain('maintenanceNote');
    expect(text).not.toContain('printConfig');
    expect(text).toContain('"companyDetails": null');
  });

  test('does not change the document it serialises', () => {
    const doc = overlayOnDefault({ extra: true, dbVersion: 1 });
    const before = Object.keys(doc);
    serializeDocument(doc);
    expect(Object.keys(doc)).toEqual(before);
  });
});

describe('member-by-member serialisation', () => {
  const rich = () =>
    overlayOnDefault({
      dbVersion: 1,
      rooms: [{ id: 'r1', nested: { deep: [1, { x: 'Tab — A/R ₹ 🏨' }], empty: [], none: {} }, gone: undefined }],
      companyDetails: { name: 'Hôtel "Sea" \\ View', phone: '', address: 'a\nb', gstn: '' },
      closingStock: -0.5,
      extra: [null, true, 'x'],
    });

  test('gives exactly the text of one JSON.stringify over the ordered document', () => {
    const doc = rich();
    expect(serializeDocument(doc)).toBe(JSON.stringify(orderTopLevel(doc), null, 2));
  });

  test('a member replaced by a new value is written anew; an unchanged one is reused', () => {
    const doc = rich();
    serializeDocument(doc);
    const next = { ...doc, rooms: [{ id: 'r2' }] } as DatabaseDocument;
    const text = serializeDocument(next);
    expect(text).toBe(JSON.stringify(orderTopLevel(next), null, 2));
    expect(text).not.toContain('"r1"');
  });

  test('a list changed in place is written again once it is forgotten, as every save does', () => {
    const doc = rich();
    serializeDocument(doc);
    (doc.rooms as unknown as { id: string }[])[0].id = 'changed';
    forgetSerialized(doc.rooms);
    expect(serializeDocument(doc)).toContain('"id": "changed"');
  });

  test('an integer-like unknown key still follows the known ones (a plain object would put it first)', () => {
    const keys = topKeys(serializeDocument(overlayOnDefault({ '10': 'x', later: 1 })));
    expect(keys.indexOf('backupSettings')).toBeLessThan(keys.indexOf('later'));
    expect(serializeDocument(overlayOnDefault({ '10': 'x' }))).toMatch(/"backupSettings": null,\n  "10": "x"\n}$/);
  });

  test('a document with no members is {}', () => {
    expect(serializeDocument({} as DatabaseDocument)).toBe('{}');
  });
});

describe('stored members', () => {
  const enc = new TextEncoder();
  test('a stored document splits into its members, byte for byte as they were written', () => {
    const doc = { ...createDefaultDocument(), rooms: [{ id: 'r1', number: '1\n  "x": 2' }], companyDetails: null } as DatabaseDocument;
    const text = serializeDocument(doc);
    const members = splitStoredMembers(enc.encode(text))!;
    expect(members.map((m) => m.key)).toEqual(Object.keys(orderTopLevel(doc)));
    const dec = new TextDecoder();
    for (const m of members) expect(JSON.parse(dec.decode(m.bytes))).toEqual((doc as unknown as Record<string, unknown>)[m.key]);
  });

  test.each([['minified', '{"a":1}'], ['empty object', '{}'], ['not an object', '[1, 2]'], ['tab indented', '{\n\t"a": 1\n}']])(
    'a %s text is left for a whole parse',
    (_name, text) => {
      expect(splitStoredMembers(enc.encode(text))).toBeNull();
    },
  );

  // What the host hands over for one member is found from its head; anything else is left to the cut.
  const packed = (members: Record<string, unknown>) => serializeDocument(members as unknown as DatabaseDocument);
  test.each([
    ['a long list', 'auditLogs', packed({ auditLogs: [{ id: 'a', s: 'x\n  "y": 1' }, { id: 'b' }] }), [{ id: 'a', s: 'x\n  "y": 1' }, { id: 'b' }]],
    ['an empty list', 'auditLogs', packed({ auditLogs: [] }), []],
    ['a number', 'bookingCounter', packed({ bookingCounter: 12 }), 12],
    ['another key', 'auditLogs', packed({ transactions: [1] }), null],
    ['a list before a number', 'transactions', packed({ transactions: [1], bookingCounter: 3 }), null],
    ['an object', 'companyDetails', packed({ companyDetails: { name: 'Inn' } }), null],
  ])('the sole member of %s', (_name, key, text, expected) => {
    const bytes = soleStoredMember(enc.encode(text), key);
    if (expected === null) expect(bytes).toBeNull();
    else expect(JSON.parse(new TextDecoder().decode(bytes!))).toEqual(expected);
  });

  test('two lists taken for one are refused by the parse, not read as one list', async () => {
    const records = Array.from({ length: 40_000 }, (_, i) => ({ id: `t${i}` }));
    const bytes = soleStoredMember(enc.encode(packed({ transactions: records, auditLogs: records })), 'transactions')!;
    await expect(parseStoredList(bytes, async () => undefined)).rejects.toThrow(SyntaxError);
  });
});

describe('serialising in slices', () => {
  test('gives the very bytes of the whole serialisation, long lists included', async () => {
    const records = Array.from({ length: 4500 }, (_, i) => ({
      id: `t${i}`,
      amount: i,
      metadata: i % 3 ? { nested: [1, { deep: 'a"b' }], note: 'line\nbreak' } : undefined,
    }));
    const odd = [...records, undefined, null, 'text'] as unknown[];
    const doc = { ...createDefaultDocument(), transactions: odd, auditLogs: [] } as unknown as DatabaseDocument;
    const whole = serializeDocument({ ...doc, transactions: [...odd] } as unknown as DatabaseDocument);
    let pauses = 0;
    const bytes = await serializeDocumentBytesInSlices(doc, async () => {
      pauses++;
    });
    expect(new TextDecoder().decode(bytes)).toBe(whole);
    // The 4,503 records are never written in one turn: a pause at least every 2,000.
    expect(pauses).toBeGreaterThanOrEqual(3);
  });

  // Chunk sizes that cut inside a head, at a member's edge, in a multi-byte character, or hold it all.
  test.each([1, 7, 64, 1000, 1 << 20])('chunks of %d bytes join to the very bytes of the whole', async (size) => {
    const doc = {
      ...createDefaultDocument(),
      customers: Array.from({ length: 30 }, (_, i) => ({ id: `c${i}`, name: `Renée ₹${i}` })),
      notes: 'ünïcode ₹',
    } as unknown as DatabaseDocument;
    const whole = serializeDocumentBytes(doc);
    const chunks: ArrayBuffer[] = [];
    // Each chunk is handed on as to a worker: the buffer given is emptied by the transfer.
    const total = await serializeDocumentChunks(doc, size, (c) => chunks.push(structuredClone(c, { transfer: [c] })), async () => undefined);
    expect(total).toBe(whole.length);
    expect(chunks.every((c) => c.byteLength <= size && c.byteLength > 0)).toBe(true);
    const joined = new Uint8Array(total);
    let at = 0;
    for (const c of chunks) {
      joined.set(new Uint8Array(c), at);
      at += c.byteLength;
    }
    expect(joined).toEqual(whole);
  });
});

describe('parsing a stored list in slices', () => {
  const stored = (list: unknown[]) => {
    const text = JSON.stringify({ k: list }, null, 2);
    return new TextEncoder().encode(text.slice('{\n  "k": '.length, -2));
  };

  test.each([
    ['records with nested lists and tricky strings', 3000],
    ['a short list', 3],
  ])('%s parse to the same values as a whole parse', async (_name, count) => {
    const list = Array.from({ length: count }, (_, i) => ({
      id: `ord_${i}`,
      items: [{ name: 'Chai,\n    x', qty: i % 4 }, [1, [2, { deep: '},\n    {' }]]],
      note: i % 7 ? `line ${i}` : null,
      ...(i % 11 ? {} : { __proto__: { polluted: true } }),
    }));
    const mixed = [...list, 'text', 42, null, [], {}];
    let pauses = 0;
    const parsed = await parseStoredList(stored(mixed), async () => {
      pauses++;
    });
    expect(parsed).toEqual(JSON.parse(new TextDecoder().decode(stored(mixed))));
    if (count > 1000) expect(pauses).toBeGreaterThan(1);
  });
});
