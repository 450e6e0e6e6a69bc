/*
 * Assembles the ranking query for both backends. Its text depends on the placeholder style and the
 * number of names, not on the names themselves, so a statement cache can reuse it.
 */
#include "Sql.h"

namespace gameserver {

std::string Param(Placeholders style, int n) {
    std::string p(1, style == Placeholders::Sqlite ? '?' : '$');
    p += std::to_string(n);
    return p;
}

std::string TopListSql(Placeholders style, std::size_t names, std::size_t order) {
    std::string sql = "SELECT r.player_id, p.login, p.public_id, p.user_name, r.value, r.write_seq";
    // The other names come from one primary-key lookup per ranked row.
    int next = 4;
    // With three names and order 1, names 0 and 2 take parameters 4 and 5; callers must bind with
    // the same skip.
    for (std::size_t i = 0; i < names; ++i) {
        if (i == order) continue;
        sql += ", (SELECT x.value FROM variables AS x WHERE x.player_id = r.player_id AND x.name = ";
        sql += Param(style, next++);
        sql += " AND x.expires_at > ";
        sql += Param(style, 2);
        sql += ")";
    }
    sql += " FROM (SELECT player_id, value, write_seq FROM variables WHERE name = ";
    sql += Param(style, 1);
    sql += " AND expires_at > ";
    sql += Param(style, 2);
    sql += " ORDER BY value DESC, write_seq LIMIT ";
    sql += Param(style, 3);
    sql += ") AS r JOIN players AS p ON p.id = r.player_id";
    return sql;
}

}  // namespace gameserver
