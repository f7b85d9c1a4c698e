// TABLEDLG: lists the catalogue of the dropped dump with a name filter; the user picks
// a table or a partition.
#pragma once

#include <QDialog>

#include <vector>

#include "core/records.h"

class QLineEdit;
class QTableWidget;

enum dialog_result { DIALOG_OK = 1, DIALOG_CANCEL = 2, DIALOG_CLOSED = 3 };

class table_dialog : public QDialog {
public:
    table_dialog(const catalogue* cat, QWidget* parent);

    // Shows the dialog modally: DIALOG_OK with chosen() set, or the other results.
    int run();
    int chosen() const { return chosen_; }

    // The rows as shown, one catalogue index a row (for tests and the screenshot).
    const std::vector<int>& row_map() const { return row_map_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void fill(const QString& filter);
    void add_row(int index, bool with_owner);
    void choose_current();

    const catalogue* cat_;
    QLineEdit* filter_;
    QTableWidget* list_;
    std::vector<int> row_map_;
    int chosen_ = -1;
    int result_ = DIALOG_CANCEL;
};
