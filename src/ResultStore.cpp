#include "ResultStore.h"

#include <QRandomGenerator>

QString ResultStore::put(QByteArray body)
{
    // Unguessable and never reused, so a reloaded page cannot pick up a stale answer.
    const quint64 a = QRandomGenerator::system()->generate64();
    const quint64 b = QRandomGenerator::system()->generate64();
    const QString token = QString::number(a, 16) + QString::number(b, 16);
    m_items.insert(token, std::move(body));
    return token;
}

std::optional<QByteArray> ResultStore::take(const QString& token)
{
    auto it = m_items.find(token);
    if (it == m_items.end())
        return std::nullopt;
    QByteArray body = std::move(it.value());
    m_items.erase(it);
    return body;
}
