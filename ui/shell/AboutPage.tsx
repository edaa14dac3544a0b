import { supplier } from './supplier';
import { appVersion } from './version';

/**
 * A telephone address the host will hand to the dialler: it accepts only word characters after
 * "tel:", so an international "+" is written as its dialling prefix "00".
 */
export function telAddress(phone: string): string {
  const trimmed = phone.trim();
  const digits = trimmed.replace(/\D/g, '');
  return `tel:${trimmed.startsWith('+') ? '00' : ''}${digits}`;
}

// Only links that open in a new window are passed to the operating system by the host.
const OUTSIDE = { target: '_blank', rel: 'noreferrer noopener' } as const;

export default function AboutPage() {
  return (
    <section className="rv-page rv-about">
      <h1>About</h1>
      <div className="rv-card rv-about-product">
        <img src="/roomvale.svg" alt="" width={56} height={56} />
        <div>
          <p className="rv-about-name">Roomvale</p>
          <p className="rv-muted">Version {appVersion || 'unknown'}</p>
        </div>
      </div>
      <div className="rv-card">
        <h2>Developed &amp; Supported by</h2>
        <p className="rv-about-name">{supplier.name}</p>
        <p className="rv-muted">{supplier.description}</p>
      </div>
      <div className="rv-card">
        <h2>Contact &amp; Support</h2>
        <dl className="rv-about-list">
          <dt>Helpline</dt>
          <dd>
            <a href={telAddress(supplier.helpline)} {...OUTSIDE}>{supplier.helpline}</a>
          </dd>
          <dt>Email</dt>
          <dd>
            <a href={`mailto:${supplier.email}`} {...OUTSIDE}>{supplier.email}</a>
          </dd>
          <dt>Studio Address</dt>
          <dd>
            {supplier.address.map((l, i) => (
              <div key={i}>{l}</div>
            ))}
          </dd>
          <dt>Website</dt>
          <dd>
            <a href={supplier.website} {...OUTSIDE}>
              {supplier.website}
            </a>
          </dd>
        </dl>
      </div>
      <p className="rv-muted rv-about-foot">
        © {new Date().getFullYear()} {supplier.name}
      </p>
    </section>
  );
}
