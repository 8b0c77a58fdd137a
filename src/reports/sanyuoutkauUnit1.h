#pragma once
// The per-batch window "各批号疫苗情况": for the vaccine picked in the tree, the stock of each
// batch and the movements of the vaccine or of one batch with a running balance; an entitled
// operator deletes or corrects single journal rows here. Created once per owner and kept.
#include <memory>

#include <QString>
#include <QVariant>
#include <QWidget>
#include <optional>

namespace Ui {
class TsanyuoutkauForm1;
}

class TsanyuoutkauForm1 : public QWidget {
    Q_OBJECT
public:

    explicit TsanyuoutkauForm1(QWidget* owner = nullptr);

    ~TsanyuoutkauForm1() override;

    // The owner's window: made (maximised) on the first call, kept, and shown without blocking.
    static TsanyuoutkauForm1* showKept(QWidget* owner);

    // Event handlers, public so that a caller or a test may run them as the form does.
    void FormShow();
    void meiTreeView1Click();
    void DBGridEh1CellClick();
    void NewSpeedButton3Click();  // "删除"
    void NewSpeedButton4Click();  // "修改"
    void Button1Click();          // old rows of sanyuoutkau

    // The vaccine whose rows the grids show; empty before the first vaccine click.
    const QString& shownVaccine() const { return Fcname; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    void setupGrids();
    // Batch totals of the vaccine (cursor on the last batch) and its journal rows, or those of
    // one batch, with their running balance; a failure is shown and leaves both grids as they were.
    bool showVaccine(const QString& name, const std::optional<QVariant>& batch);
    // Both grids again for the vaccine shown, the lower one as it was (whole vaccine or batch).
    void reload(int keepRow);

    QString Fcname;                  // vaccine of the grids
    std::optional<QVariant> Fbatch;  // batch of the lower grid, when one was picked

    std::unique_ptr<Ui::TsanyuoutkauForm1> ui;
};
