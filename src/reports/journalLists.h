#pragma once
// The filter and township lists of the report windows, read from the journal's indexes a
// distinct value at a time instead of grouping every row (a ten-year journal has a million).
#include <QString>
#include <QStringList>

namespace journallists {

// Units of the charged movements with a type above 1 (GROUP BY rucudawei ... order by
// xainzhenyindex): each unit once, ordered by the township order index of its newest such row,
// then by name. A unit without a name comes as an empty text.
QStringList chargedOutUnits();

// Vaccines of the charged movements with a type above 1 (GROUP BY cname), in the engine's order.
QStringList chargedOutVaccines();

// Units that ever received an issue or a sale (types 3 and 4, any kind), ordered as
// chargedOutUnits orders its units.
QStringList issueUnits();

}  // namespace journallists
