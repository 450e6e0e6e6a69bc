#include "Sql.h"

namespace gameserver {

std::string Param(Placeholders style, int n) {
    return (style == Placeholders::Sqlite ? "?" : "$") + std::to_string(n);
}

std::string TopListSql(Placeholders style, std::size_t names, std::size_t order) {
    const auto p = [&](int n) { return Param(style, n); };
    std::string select = "SELECT r.player_id, p.login, p.public_id, p.user_name, r.value, r.write_seq";
    std::string joins;
    int next = 4;
    for (std::size_t i = 0; i < names; ++i) {
        if (i == order) continue;
        const std::string x = "x" + std::to_string(i);
        select += ", " + x + ".value";
        joins += " LEFT JOIN variables AS " + x + " ON " + x + ".player_id = r.player_id AND " + x +
                 ".name = " + p(next++) + " AND " + x + ".expires_at > " + p(2);
    }
    return select +
           " FROM (SELECT player_id, value, write_seq FROM variables WHERE name = " + p(1) + " AND expires_at > " +
           p(2) + " ORDER BY value DESC, write_seq LIMIT " + p(3) + ") AS r" +
           " JOIN players AS p ON p.id = r.player_id" + joins;
}

}  // namespace gameserver
