export function ComingSoon({ title }: { title: string }) {
  return (
    <section className="rv-coming-soon">
      <p className="rv-eyebrow">Coming soon</p>
      <h1>{title}</h1>
      <p className="rv-muted">This part of Roomvale is being prepared and will appear here in a coming update.</p>
    </section>
  );
}
