#include "ui/TextLimit.h"

#include "core/db/StoredValues.h"

#include <QLineEdit>
#include <QValidator>

namespace kalmor::ui {

namespace {

// The box's own check of each change: one that leaves too many characters is undone whole.
class CharacterLimit : public QValidator {
public:
    CharacterLimit(int count, QObject *parent) : QValidator(parent), m_count(count) {}
    State validate(QString &input, int &) const override
    {
        return StoredCharacters(input) > m_count ? Invalid : Acceptable;
    }

private:
    int m_count;
};

}  // namespace

void LimitCharacters(QLineEdit *box, int count)
{
    box->setValidator(new CharacterLimit(count, box));
}

}  // namespace kalmor::ui
