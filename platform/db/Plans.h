#pragma once
// The engine's access plans: the plan of a statement's text, and a watch on
// the plans of every statement the program prepares, for tests that hold the
// heavy statements to sound plans.

#include <QString>

#include <functional>

namespace ctb::db {

class Connection;

// The plan the engine gives `sql` (":name" values allowed) prepared on the
// connection's shared transaction: the detailed form names each table read and
// how ("Table "X" as "A" Full Scan", "Bitmap And" over two indexes); the short
// one is "PLAN (...)". Empty for a statement that reads no table.
QString planOf(Connection& conn, const QString& sql, bool detailed = true);

// Called, while set, with the text and the detailed plan of every statement
// that reads a table (select, update, delete, an insert from a select, a merge,
// a write with RETURNING, a block) any connection of the process sends the
// engine to prepare; an insert of values has no plan and is not reported.
// Off by default: asking for a plan costs a round trip on a server. Whatever
// thread prepares, the watcher is called by one at a time, and not after
// watchPlans has replaced it.
using PlanWatcher = std::function<void(const QString& sql, const QString& plan)>;
void watchPlans(PlanWatcher watcher);
// Whether a watcher is set; the statements' check before asking for a plan.
bool watchingPlans();
// Hands a statement's plan to the watcher, if one is set.
void reportPlan(const QString& sql, const QString& plan);

}  // namespace ctb::db
