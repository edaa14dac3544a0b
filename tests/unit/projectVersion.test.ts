import { projectVersion, projectVersionOf } from '../../scripts/projectVersion';

describe('the version the interface build takes from CMake', () => {
  test.each([
    ['one line', 'project(Roomvale VERSION 1.4.2 LANGUAGES CXX)', '1.4.2'],
    ['spread over lines, after other calls', 'cmake_minimum_required(VERSION 3.22)\nproject(\n  Roomvale\n  VERSION 2.0\n  LANGUAGES CXX)', '2.0'],
    ['upper-case command', 'PROJECT(Roomvale VERSION 0.9.1.7)', '0.9.1.7'],
  ])('%s', (_label, text, expected) => {
    expect(projectVersionOf(text)).toBe(expected);
  });

  test('the minimum CMake version is not the project version', () => {
    expect(() => projectVersionOf('cmake_minimum_required(VERSION 3.22)\nproject(Roomvale LANGUAGES CXX)')).toThrow(
      /names no VERSION/,
    );
  });

  test('the repository names a version', () => {
    expect(projectVersion()).toMatch(/^\d+\.\d+\.\d+$/);
  });
});
