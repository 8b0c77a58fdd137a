#include "reports/journalLists.h"

#include <QVariant>
#include <algorithm>
#include <functional>

#include "db/dataModuleUnit1.h"

namespace journallists {

namespace {

// Enough for any journal; a safeguard against a value the engine hands back again.
constexpr int kMaxValues = 100000;

// The distinct values of column among the journal rows matching where (params bound in order),
// in index order with NULL first when a row holds it: one seek each on an index that leads with
// where's columns and then column. "+column" keeps the value's own type.
QVariantList distinctValues(const QString& column, const QString& where, const QVariantList& params)
{
    QVariantList out;
    const QString base = QStringLiteral("select +%1 from rikau_n where %2 and %1 ").arg(column, where);
    if (!DataModule1->query(base + QStringLiteral("is null limit 1"), params).isEmpty())
        out << QVariant();
    ResultSet r = DataModule1->query(base + QStringLiteral("is not null order by %1 limit 1").arg(column), params);
    const QString next = base + QStringLiteral("> ? order by %1 limit 1").arg(column);
    while (!r.isEmpty() && out.size() < kMaxValues) {
        const QVariant v = r.value(0, 0);
        out << v;
        r = DataModule1->query(next, QVariantList(params) << v);
    }
    return out;
}

// A unit's newest row (by date, then by ID) among those looked at, and its township order index.
struct Newest {
    QVariant unit;
    QString date;
    qint64 id = -1;
    qint64 order = 0;

    void consider(const QVariant& yesnomain, const QVariant& ricutype)
    {
        const ResultSet r = DataModule1->query(
            QStringLiteral("select ID, xainzhenyindex, rikaudate from rikau_n where rucudawei is ? and yesnomain is ? "
                           "and ricutype is ? order by rikaudate desc, ID desc limit 1"),
            {unit, yesnomain, ricutype});
        if (r.isEmpty())
            return;
        const QString d = r.value(0, 2).toString();
        const qint64 i = r.value(0, 0).toLongLong();
        if (id >= 0 && (d < date || (d == date && i < id)))
            return;
        date = d;
        id = i;
        order = r.value(0, 1).toLongLong();
    }
};

// The units that have a row, by their order index; the index order (the name's) among equals.
QStringList ordered(QList<Newest> units)
{
    units.erase(std::remove_if(units.begin(), units.end(), [](const Newest& n) { return n.id < 0; }), units.end());
    std::stable_sort(units.begin(), units.end(), [](const Newest& a, const Newest& b) { return a.order < b.order; });
    QStringList out;
    for (const Newest& n : units)
        out << n.unit.toString();
    return out;
}

// Each unit of the journal with the newest of the rows that look has it consider, in list order.
QStringList unitsBy(const std::function<void(Newest&)>& look)
{
    const auto held = DataModule1->hold();
    QList<Newest> units;
    for (const QVariant& u : distinctValues(QStringLiteral("rucudawei"), QStringLiteral("1"), {})) {
        Newest n{u};
        look(n);
        units << n;
    }
    return ordered(units);
}

}  // namespace

QStringList chargedOutUnits()
{
    return unitsBy([](Newest& n) {
        for (const QVariant& t : distinctValues(QStringLiteral("ricutype"),
                                                QStringLiteral("rucudawei is ? and yesnomain=1 and ricutype>1"), {n.unit}))
            n.consider(1, t);
    });
}

QStringList chargedOutVaccines()
{
    const auto held = DataModule1->hold();
    QList<QByteArray> names;
    for (const QVariant& t : distinctValues(QStringLiteral("ricutype"), QStringLiteral("yesnomain=1 and ricutype>1"), {}))
        for (const QVariant& c : distinctValues(QStringLiteral("cname"), QStringLiteral("yesnomain=1 and ricutype is ?"), {t}))
            names << c.toString().toUtf8();
    // The engine's order of texts: their bytes.
    std::sort(names.begin(), names.end());
    names.erase(std::unique(names.begin(), names.end()), names.end());
    QStringList out;
    for (const QByteArray& n : names)
        out << QString::fromUtf8(n);
    return out;
}

QStringList issueUnits()
{
    return unitsBy([](Newest& n) {
        for (const QVariant& y : distinctValues(QStringLiteral("yesnomain"), QStringLiteral("rucudawei is ?"), {n.unit}))
            for (int t : {3, 4})
                n.consider(y, t);
    });
}

}  // namespace journallists
