import { PERMISSIONS, ROLES, userHasPermission } from './permissions';

// Rows: role → permissions it holds, in the order of the permission list.
const GRANTS: Record<string, string[]> = {
  superadmin: PERMISSIONS.map(([p]) => p),
  admin: PERMISSIONS.map(([p]) => p).filter((p) => p !== 'manage_users'),
  manager: ['view_reception', 'edit_booking', 'view_billing', 'view_inventory', 'view_finance', 'view_activity', 'view_admin'],
  receptionist: ['view_reception', 'edit_booking', 'view_billing'],
  accountant: ['view_reception', 'view_billing', 'view_finance', 'edit_finance', 'view_activity'],
};

describe('role permissions', () => {
  test.each(ROLES.map(([r]) => r))('%s holds exactly its set', (role) => {
    const held = PERMISSIONS.map(([p]) => p).filter((p) => userHasPermission({ role }, p));
    expect(held).toEqual(GRANTS[role]);
  });

  test('custom permissions add to the role; unknown roles and nobody grant nothing', () => {
    expect(userHasPermission({ role: 'receptionist', customPermissions: ['view_finance'] }, 'view_finance')).toBe(true);
    expect(userHasPermission({ role: 'receptionist', customPermissions: ['view_finance'] }, 'edit_finance')).toBe(false);
    expect(userHasPermission({ role: 'owner' }, 'view_reception')).toBe(false);
    expect(userHasPermission({ role: 'constructor' }, 'view_reception')).toBe(false);
    expect(userHasPermission(null, 'view_reception')).toBe(false);
  });
});
