// @vitest-environment jsdom
import '@testing-library/jest-dom/vitest';
import { cleanup, render, screen } from '@testing-library/react';
import { resolve } from 'node:path';
import { projectVersion } from '../../scripts/projectVersion';
import AboutPage, { telAddress } from './AboutPage';
import { supplier } from './supplier';

afterEach(cleanup);

test('the About page shows the program, its icon and the version of the CMake project', () => {
  const { container } = render(<AboutPage />);
  expect(screen.getByText(`Version ${projectVersion(resolve('CMakeLists.txt'))}`)).toBeInTheDocument();
  expect(container.querySelector('img')?.getAttribute('src')).toBe('/roomvale.svg');
});

// The host opens only addresses matching this pattern, and only from links with a new-window target.
const HOST_PATTERN = /^((mailto:\w+)|(tel:\w+)|(https?:\/\/\w+)).+/;

describe('About page links', () => {
  test.each([
    ['+91 80000 00000', 'tel:00918000000000'],
    ['080-2345 6789', 'tel:08023456789'],
    [' (0484) 2 345 678 ', 'tel:04842345678'],
  ])('helpline %j dials %s', (phone, address) => {
    expect(telAddress(phone)).toBe(address);
    expect(address).toMatch(HOST_PATTERN);
  });

  test.each(['Helpline', 'Email', 'Website'])('the %s link opens outside, with an address the host accepts', (label) => {
    render(<AboutPage />);
    const text = label === 'Helpline' ? supplier.helpline : label === 'Email' ? supplier.email : supplier.website;
    const link = screen.getByText(text).closest('a')!;
    expect(link.getAttribute('target')).toBe('_blank');
    expect(link.getAttribute('href')).toMatch(HOST_PATTERN);
  });
});
