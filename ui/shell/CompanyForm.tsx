// First-run company form: asked once when no company record is stored; it cannot be dismissed.
import { useState } from 'react';
import { dataApi } from '../shared/ports';
import { Toast } from '../shared/toast';
import type { CompanyDetails } from '../shared/types';

export const phoneDigits = (v: string) => v.replace(/\D/g, '').slice(0, 10);
export const gstnChars = (v: string) => v.toUpperCase().replace(/[^A-Z0-9]/g, '').slice(0, 15);

export function CompanyForm({ onSaved }: { onSaved(details: CompanyDetails): void }) {
  const [name, setName] = useState('');
  const [phone, setPhone] = useState('');
  const [gstn, setGstn] = useState('');
  const [address, setAddress] = useState('');
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    if (!name.trim() || !phone.trim() || !address.trim()) {
      Toast.warn('Please fill in all required fields');
      return;
    }
    setBusy(true);
    const details: CompanyDetails = { name, phone, address, gstn };
    try {
      await dataApi().saveCompanyDetails(details);
      onSaved(details);
    } catch (err) {
      console.error('Failed to save company details:', err);
      Toast.error('Failed to save details. Please try again.');
      setBusy(false);
    }
  };

  return (
    <div className="rv-overlay">
      <div className="rv-firstrun" role="dialog" aria-modal="true" aria-labelledby="rv-firstrun-title">
        <aside className="rv-firstrun-band">
          <h2>Welcome to Roomvale</h2>
          <p className="rv-eyebrow">Secure Local Storage</p>
          <p>
            To begin using the application, please configure your primary business identity. This info will appear on
            all official documentation and print slips.
          </p>
        </aside>
        <form
          className="rv-firstrun-form"
          noValidate
          onSubmit={(e) => {
            e.preventDefault();
            void submit();
          }}
        >
          <h2 id="rv-firstrun-title">Identity Configuration</h2>
          <p className="rv-muted">Initialize Business Metadata</p>
          <label className="rv-field">
            <span> Company Name</span>
            <input
              autoFocus
              aria-required="true"
              placeholder="e.g. VirazUrir Hotels & Resorts"
              value={name}
              onChange={(e) => setName(e.target.value)}
            />
          </label>
          <label className="rv-field">
            <span> Phone No.</span>
            <input
              type="tel"
              aria-required="true"
              placeholder="10-digit phone"
              value={phone}
              onChange={(e) => setPhone(phoneDigits(e.target.value))}
            />
          </label>
          <label className="rv-field">
            <span> GSTN (Optional)</span>
            <input placeholder="22AAAAA0000A1Z5" value={gstn} onChange={(e) => setGstn(gstnChars(e.target.value))} />
          </label>
          <label className="rv-field">
            <span> Base Location</span>
            <textarea
              rows={3}
              aria-required="true"
              placeholder="Complete street address, City, State, Pincode"
              value={address}
              onChange={(e) => setAddress(e.target.value)}
            />
          </label>
          <button type="submit" className="rv-btn rv-btn-primary rv-btn-block" disabled={busy}>
            {busy ? 'Configuring System...' : 'Initialize Application'}
          </button>
        </form>
      </div>
    </div>
  );
}
