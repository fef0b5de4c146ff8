#pragma once

// The find bar of a view: searches table names, attribute names and label texts as the user
// types, selects the match and scrolls it into view.

#include <QString>
#include <QWidget>
#include <vector>

#include "model/vorlan_doc.h"

class QLabel;
class QLineEdit;

namespace vorlan {

class VorlanView;

// The text with letter case and accents folded away, for matching: "Émile" finds "emile".
QString FoldForFind(const QString& text);

// The items whose table name, attribute names or label text contain `query` (folded), in
// reading order: top to bottom, then left to right. An empty query matches nothing.
std::vector<ItemHandle> FindMatches(const VorlanDoc& doc, const QString& query);

class FindBar : public QWidget {
    Q_OBJECT
  public:
    explicit FindBar(VorlanView& view);

    // Shows the bar with its text selected, ready for typing.
    void Open();
    // Goes to the next or the previous match, around the ends; searches again first when the
    // document changed since.
    void Step(int direction);
    void SetQuery(const QString& query);
    QString Query() const;
    // "3 of 17": the current match and how many there are.
    QString CountText() const;
    const std::vector<ItemHandle>& Matches() const { return matches_; }
    // The document changed: the matches are looked for again at the next step.
    void MarkStale() { stale_ = true; }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void Search();
    void ShowCurrent();
    void Close();

    VorlanView& view_;
    QLineEdit* edit_ = nullptr;
    QLabel* count_ = nullptr;
    std::vector<ItemHandle> matches_;
    int current_ = -1;
    bool stale_ = false;
};

}  // namespace vorlan
