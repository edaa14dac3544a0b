// @vitest-environment jsdom
import '@testing-library/jest-dom/vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { resolve } from 'node:path';
import { projectVersion } from '../../scripts/projectVersion';
import AboutPage from './AboutPage';

afterEach(cleanup);

test('the About page shows the program, its icon and the version of the CMake project', () => {
  const { container } = render(<AboutPage />);
  expect(screen.getByText(`Version ${projectVersion(resolve('CMakeLists.txt'))}`)).toBeInTheDocument();
  expect(container.querySelector('img')?.getAttribute('src')).toBe('/roomvale.svg');
});
