// Supplier texts of the About page and the navigation footer. They are installation texts:
// a build may set them through VITE_ROOMVALE_SUPPLIER_* variables.
type EnvBag = Record<string, string | undefined>;
const env: EnvBag = ((import.meta as unknown as { env?: EnvBag }).env ?? {}) as EnvBag;
const pick = (key: string, fallback: string) => (env[key] && env[key] !== '' ? (env[key] as string) : fallback);

export const supplier = {
  name: pick('VITE_ROOMVALE_SUPPLIER_NAME', 'VirazUrir Studio'),
  description: pick(
    'VITE_ROOMVALE_SUPPLIER_DESCRIPTION',
    'We build and support software for independent hotels and guest houses.',
  ),
  helpline: pick('VITE_ROOMVALE_SUPPLIER_HELPLINE', '+91 80000 00000'),
  email: pick('VITE_ROOMVALE_SUPPLIER_EMAIL', 'support@virazurir.example'),
  address: pick('VITE_ROOMVALE_SUPPLIER_ADDRESS', 'VirazUrir Studio|2nd Floor, Lake View Road|Kochi, Kerala|682001').split('|'),
  website: pick('VITE_ROOMVALE_SUPPLIER_WEBSITE', 'https://virazurir.example'),
};
