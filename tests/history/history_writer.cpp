// A second application window's share of the history: adds entries while another process
// does the same, reading the list between writes. Arguments: the file, how many, a tag.
#include "history/history_database.h"
#include "history/history_store.h"
#include "task_wait.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char **argv) {
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    if (arguments.size() != 4)
        return 2;
    HistoryStore store(std::make_unique<HistoryDatabase>(arguments.at(1)));
    const int count = arguments.at(2).toInt();
    try {
        for (int index = 0; index < count; ++index) {
            HistoryEntry entry;
            entry.kind = HistoryEntry::Kind::Synthesis;
            entry.text = arguments.at(3) + QStringLiteral(" ") + QString::number(index);
            waitForTask(store.add(entry));
            waitForTask(store.page({}));
        }
    } catch (const std::exception &error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
