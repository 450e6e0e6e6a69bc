#include "Sql.h"

namespace gameserver {

std::string Param(Placeholders style, int n) {
    std::string p(1, style == Placeholders::Sqlite ? '?' : '$');
    p += std::to_string(n);
    return p;
}

std::string TopListSql(Placeholders style, std::size_t names, std::size_t order) {
    std::string select = "SELECT r.player_id, p.login, p.public_id, p.user_name, r.value, r.write_seq";
    std::string joins;
    int next = 4;
    for (std::size_t i = 0; i < names; ++i) {
        if (i == order) continue;
        std::string x = "x";
        x += std::to_string(i);
        select += ", ";
        select += x;
        select += ".value";
        joins += " LEFT JOIN variables AS ";
        joins += x;
        joins += " ON ";
        joins += x;
        joins += ".player_id = r.player_id AND ";
        joins += x;
        joins += ".name = ";
        joins += Param(style, next++);
        joins += " AND ";
        joins += x;
        joins += ".expires_at > ";
        joins += Param(style, 2);
    }
    std::string sql = select;
    sql += " FROM (SELECT player_id, value, write_seq FROM variables WHERE name = ";
    sql += Param(style, 1);
    sql += " AND expires_at > ";
    sql += Param(style, 2);
    sql += " ORDER BY value DESC, write_seq LIMIT ";
    sql += Param(style, 3);
    sql += ") AS r JOIN players AS p ON p.id = r.player_id";
    sql += joins;
    return sql;
}

}  // namespace gameserver
