#pragma once

namespace engine {
class Node;
}
class DailyTask;

// The task view of the home tab: the three tasks with their progress and check marks, the
// countdown to midnight and the gift. Built into holder and wired to the daily tasks, which live
// on a node that is never hidden.
void BuildDailyTaskView(engine::Node* holder, DailyTask& daily);
