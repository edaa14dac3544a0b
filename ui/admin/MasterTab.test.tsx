// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from '@testing-library/react';
import { vi } from 'vitest';
import { clearToasts, getToasts } from '../shared/toast';
import { MasterTab, type MasterData } from './MasterTab';
import type { MasterRecord } from './rules/masters';

afterEach(() => {
  cleanup();
  clearToasts();
});

const data = (): MasterData => ({
  roomTypes: [{ id: 't1', name: 'Standard', price: 1000, features: [] }, { id: 't2', name: 'Deluxe', price: 2500, features: [] }],
  floors: [{ id: 'f1', name: '1st Floor', description: '' }, { id: 'f2', name: '2nd Floor', description: '' }],
  rooms: [{ id: 'r1', number: '101', typeId: 't-gone', floor: 'Old Wing', status: 'available' }],
  addons: [],
  stock: [],
});

function field(label: string) {
  const dialog = screen.getByRole('dialog');
  return within(within(dialog).getByText(label).closest('label')!).getByRole(label.includes('Price') ? 'spinbutton' : 'combobox') as HTMLInputElement;
}

describe('number fields of the item form', () => {
  test.each([
    ['types', 'Daily Price (Rs)'],
    ['addons', 'Price (Rs)'],
  ] as const)('%s: "%s" can be emptied and retyped; the typed number is saved', async (tab, label) => {
    const save = vi.fn(async (_list: MasterRecord[]) => undefined);
    render(<MasterTab tab={tab} data={data()} canEdit save={save} />);
    fireEvent.click(screen.getByRole('button', { name: 'Add' }));
    const price = field(label);
    fireEvent.change(price, { target: { value: '' } });
    expect(price.value).toBe('');
    fireEvent.change(price, { target: { value: '5' } });
    expect(price.value).toBe('5');
    fireEvent.change(price, { target: { value: '1500' } });
    fireEvent.change(screen.getAllByRole('textbox')[0], { target: { value: 'Thing' } });
    await act(async () => void fireEvent.submit(document.getElementById('rv-item-form')!));
    expect(save.mock.calls[0][0].at(-1)).toMatchObject({ price: 1500 });
  });
});

describe('a room whose floor or type was deleted', () => {
  test('the form shows both as missing and is not committed until a present one is chosen', async () => {
    const save = vi.fn(async (_list: MasterRecord[]) => undefined);
    render(<MasterTab tab="rooms" data={data()} canEdit save={save} />);
    fireEvent.click(screen.getByRole('button', { name: 'Edit' }));
    const floor = field('Location Floor');
    const type = field('Architecture Type');
    expect(floor.value).toBe('Old Wing');
    expect((floor as unknown as HTMLSelectElement).selectedOptions[0].textContent).toContain('missing');
    expect((type as unknown as HTMLSelectElement).selectedOptions[0].textContent).toContain('Missing room type');
    await act(async () => void fireEvent.submit(document.getElementById('rv-item-form')!));
    expect(save).not.toHaveBeenCalled();
    expect(getToasts().map((t) => t.message)).toEqual(['Choose a floor: the stored one no longer exists']);

    fireEvent.change(floor, { target: { value: '2nd Floor' } });
    await act(async () => void fireEvent.submit(document.getElementById('rv-item-form')!));
    expect(save).not.toHaveBeenCalled();
    expect(getToasts().at(-1)?.message).toBe('Choose a room type: the stored one no longer exists');

    fireEvent.change(type, { target: { value: 't2' } });
    await act(async () => void fireEvent.submit(document.getElementById('rv-item-form')!));
    expect(save.mock.calls[0][0]).toEqual([{ id: 'r1', number: '101', typeId: 't2', floor: '2nd Floor', status: 'available' }]);
  });
});
