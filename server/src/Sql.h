#pragma once

#include <cstddef>
#include <string>

namespace gameserver {

// SQL shared by both backends, which differ only in how a numbered parameter is written
// ("?1" for SQLite, "$1" for PostgreSQL). Every value travels as a bound parameter.
enum class Placeholders { Sqlite, Postgres };

std::string Param(Placeholders style, int n);

// The ranked list: parameter 1 is the ranking variable, 2 the current time, 3 the limit and 4 on
// the other requested names in request order. Columns: player id, login, public id, user name,
// ranking value, write sequence, then one value per other name (NULL where the player has none).
// The limit is applied on the index of (name, value DESC, write_seq); callers put the few rows
// back in rank order themselves.
std::string TopListSql(Placeholders style, std::size_t names, std::size_t order);

}  // namespace gameserver
