// The build puts the CMake project's version here, so the About page and the package agree.
declare const __ROOMVALE_VERSION__: string | undefined;

export const appVersion: string = typeof __ROOMVALE_VERSION__ === 'string' ? __ROOMVALE_VERSION__ : '';
