// The dialog that keeps an ordered list of names — menu categories, stock categories, stock units:
// add, rename in place, move up or down, delete.

import { useState } from 'react';
import { Modal } from '../shared/Modal';
import { byOrder, type Named } from './rules/menu';

export interface NamedListDialogProps {
  title: string;
  list: readonly Named[];
  /** How many items use a name. */
  usage: (name: string) => number;
  placeholder: string;
  emptyText: string;
  canEdit: boolean;
  onAdd: (name: string) => Promise<boolean>;
  onRename: (id: string, name: string) => void;
  onMove: (id: string, dir: -1 | 1) => void;
  onDelete: (entry: Named) => void;
  onClose: () => void;
}

export function NamedListDialog(p: NamedListDialogProps) {
  const [text, setText] = useState('');
  const ordered = byOrder(p.list);
  const add = async () => {
    if (await p.onAdd(text)) setText('');
  };
  return (
    <Modal title={p.title} subtitle={String(p.list.length)} onClose={p.onClose} width={520}>
      {ordered.length === 0 ? (
        <p className="rv-muted">{p.emptyText}</p>
      ) : (
        <ul className="rv-rest-named">
          {ordered.map((c, i) => (
            <li key={c.id}>
              <button type="button" className="rv-icon-btn" aria-label={`Move ${c.name} up`} disabled={!p.canEdit || i === 0} onClick={() => p.onMove(c.id, -1)}>
                ↑
              </button>
              <button
                type="button"
                className="rv-icon-btn"
                aria-label={`Move ${c.name} down`}
                disabled={!p.canEdit || i === ordered.length - 1}
                onClick={() => p.onMove(c.id, 1)}
              >
                ↓
              </button>
              <input
                aria-label={`Name of ${c.name}`}
                defaultValue={c.name}
                disabled={!p.canEdit}
                onBlur={(e) => p.onRename(c.id, e.target.value)}
                onKeyDown={(e) => {
                  if (e.key === 'Enter') {
                    e.preventDefault();
                    (e.target as HTMLInputElement).blur();
                  }
                }}
              />
              <span className="rv-muted rv-small">{p.usage(c.name)} item(s)</span>
              {p.canEdit ? (
                <button type="button" className="rv-icon-btn" aria-label={`Delete ${c.name}`} onClick={() => p.onDelete(c)}>
                  ✕
                </button>
              ) : null}
            </li>
          ))}
        </ul>
      )}
      {p.canEdit ? (
        <div className="rv-input-row">
          <input
            aria-label={p.placeholder}
            placeholder={p.placeholder}
            value={text}
            onChange={(e) => setText(e.target.value)}
            onKeyDown={(e) => {
              if (e.key === 'Enter') {
                e.preventDefault();
                void add();
              }
            }}
          />
          <button type="button" className="rv-btn rv-btn-primary" onClick={() => void add()}>
            Add
          </button>
        </div>
      ) : null}
    </Modal>
  );
}
