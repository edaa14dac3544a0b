// The records that the shell, the Admin page and the shared widgets read and write: the Data
// store's own document types, under the names these screens use.
export type {
  Addon,
  AuditEntry,
  AuditEntryInput as NewAuditEntry,
  BackupSettings,
  CompanyDetails,
  ConfigReport,
  Floor,
  PerformedBy as Performer,
  PrintConfig,
  RestaurantSettings,
  Room,
  RoomType,
  User as UserRecord,
} from '../store';

/** The fields of a stock item that the Admin page shows. */
export interface StockItemLite {
  id: string;
  name: string;
  currentStock?: number;
  unit?: string;
}
