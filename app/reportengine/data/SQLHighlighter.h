// Highlights SQL text: comments, quoted strings and three keyword lists.
#pragma once

#include <QList>
#include <QRegularExpression>
#include <QString>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

class SQLHighlighter : public QSyntaxHighlighter {
    Q_OBJECT

public:
    struct Style {
        int id = -1;
        QString name;
        QString colour;
        bool bold = false;
        bool italic = false;
    };

    explicit SQLHighlighter(QObject* parent = nullptr);

    // A copy of the first style with that id; an empty one when there is none.
    static Style style(int id);
    static QTextCharFormat format(int id);

protected:
    void highlightBlock(const QString& text) override;

private:
    struct Rule {
        QRegularExpression pattern;
        QTextCharFormat format;
    };
    QList<Rule> m_rules;
    QRegularExpression m_commentStart{QStringLiteral("/\\*")};
    QRegularExpression m_commentEnd{QStringLiteral("\\*/")};
};
