import { buildCsv, csvCell, fileNameOf } from './csv';

describe('CSV cells', () => {
  test.each([
    [-250, "'-250"],
    ['=SUM(A1)', "'=SUM(A1)"],
    ['+91 98', "'+91 98"],
    ['@home', "'@home"],
    ['\tx', "'\tx"],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['line1\nline2', '"line1\nline2"'],
    ['=1,"x"', `"'=1,""x"""`],
    [null, ''],
    [undefined, ''],
    [0, '0'],
    ['plain', 'plain'],
  ])('%j → %j', (input, expected) => {
    expect(csvCell(input)).toBe(expected);
  });
});

describe('CSV file', () => {
  test('BOM, header from the first row, CRLF, no trailing line break, missing cells empty', () => {
    const text = buildCsv([
      { id: 'r1', amount: 100, note: 'x' },
      { id: 'r2', note: 'a,b', extra: 'ignored' },
    ]);
    expect(text).toBe('\uFEFFid,amount,note\r\nr1,100,x\r\nr2,,"a,b"');
  });

  test('the file name is the last path part for either separator', () => {
    expect(fileNameOf('C:\\Exports\\Admin_rooms_2025-06-09.csv')).toBe('Admin_rooms_2025-06-09.csv');
    expect(fileNameOf('/home/a/Activity_Log.csv')).toBe('Activity_Log.csv');
  });
});
