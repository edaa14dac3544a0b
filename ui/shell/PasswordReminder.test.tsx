// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from '@testing-library/react';
import { MemoryRouter } from 'react-router-dom';
import { vi } from 'vitest';
import { Auth } from './auth';

const users = { current: { id: 'u1', username: 'admin', displayName: 'Administrator', role: 'superadmin' } as unknown };
vi.mock('./hooks', () => ({
  useCurrentUser: () => users.current,
  usePermissions: () => () => true,
  useHasPermission: () => true,
}));
const { PasswordReminder } = await import('./Layout');

afterEach(cleanup);

async function show() {
  render(
    <MemoryRouter>
      <PasswordReminder />
    </MemoryRouter>,
  );
  await act(async () => undefined);
}

test('"Later" hides the default-password reminder until the interface restarts, across sign-ins', async () => {
  vi.spyOn(Auth, 'isUsingDefaultPassword').mockResolvedValue(true);
  await show();
  fireEvent.click(screen.getByRole('button', { name: 'Dismiss password reminder' }));
  expect(screen.queryByText('Change your default password')).toBeNull();
  // Signing out unmounts the frame; the next sign-in mounts it afresh.
  cleanup();
  users.current = { id: 'u1', username: 'admin', displayName: 'Administrator', role: 'superadmin' };
  await show();
  expect(screen.queryByText('Change your default password')).toBeNull();
});
