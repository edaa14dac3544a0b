// Roles and permissions: each role gives a fixed set; an account may add permissions of its own.

export const PERMISSIONS = [
  ['view_reception', 'View Reception'],
  ['edit_booking', 'Create / Edit Bookings'],
  ['delete_booking', 'Delete Bookings'],
  ['view_billing', 'View Billing / Checkout'],
  ['view_inventory', 'View Stock'],
  ['edit_inventory', 'Edit Stock'],
  ['view_finance', 'View Finance'],
  ['edit_finance', 'Edit Finance'],
  ['view_restaurant', 'View Restaurant'],
  ['edit_restaurant', 'Edit Restaurant (POS / Tabs / Menu)'],
  ['view_activity', 'View Activity Log'],
  ['view_admin', 'Open Admin Panel'],
  ['manage_users', 'Manage Users'],
  ['manage_settings', 'Manage Settings'],
] as const;

export type Permission = (typeof PERMISSIONS)[number][0];

export const ROLES = [
  ['superadmin', 'Superadmin'],
  ['admin', 'Admin'],
  ['manager', 'Manager'],
  ['receptionist', 'Receptionist'],
  ['accountant', 'Accountant'],
] as const;

export type Role = (typeof ROLES)[number][0];

export const ROLE_LABELS: Record<Role, string> = Object.fromEntries(ROLES) as Record<Role, string>;

export function roleLabel(role: string | undefined): string {
  return (role && (ROLE_LABELS as Record<string, string>)[role]) || role || '';
}

const ALL = PERMISSIONS.map(([p]) => p);

export const rolePermissions: Record<Role, readonly Permission[]> = {
  superadmin: ALL,
  admin: ALL.filter((p) => p !== 'manage_users'),
  manager: ['view_reception', 'edit_booking', 'view_billing', 'view_inventory', 'view_finance', 'view_activity', 'view_admin'],
  receptionist: ['view_reception', 'edit_booking', 'view_billing'],
  accountant: ['view_reception', 'view_billing', 'view_finance', 'edit_finance', 'view_activity'],
};

export interface PermissionHolder {
  role: string;
  customPermissions?: readonly string[];
}

/** The role's own set; a role outside the list grants nothing. */
export function roleDefaults(role: string): readonly Permission[] {
  return Object.prototype.hasOwnProperty.call(rolePermissions, role) ? rolePermissions[role as Role] : [];
}

export function userHasPermission(user: PermissionHolder | null | undefined, permission: string): boolean {
  if (!user) return false;
  if ((roleDefaults(user.role) as readonly string[]).includes(permission)) return true;
  return Array.isArray(user.customPermissions) && user.customPermissions.includes(permission);
}
