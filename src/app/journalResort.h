#pragma once
// Rewrites one vaccine's journal rows of one year in date order, so that their ID order
// (which the running balances follow) matches their dates.
#include <QString>

namespace journalresort {

// The columns a re-sort carries; ID is given anew.
QString carriedColumns();

// Moves the rows of rikau_n with cname = name dated in `year` through the work table rikau_nList
// and back, in the order of rikaudate (rows of one date in their old ID order); they receive new
// IDs after every other row. Every statement runs through the statement runner inside one
// transaction: any failure rolls the whole re-sort back and returns false, leaving the journal
// as it was; why then receives the first failure's message. Holds the data module's lock throughout.
bool resortYear(const QString& name, int year, QString* why = nullptr);

}  // namespace journalresort
