#include "uLinhasTXT.h"

#include "Output.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QSpinBox>
#include <stdexcept>

namespace ug {

namespace {

void aplicarTexto(QComboBox& c, const QString& valor)
{
    const int i = c.findText(valor);
    if (i >= 0)
        c.setCurrentIndex(i);
    else if (c.isEditable())
        c.setEditText(valor);
    else
        c.setCurrentIndex(-1);
}

}  // namespace

void SalvarLinhasTXT(const QString& arquivo, const QList<QWidget*>& controles)
{
    QString texto;
    for (QWidget* w : controles) {
        QString valor;
        if (auto* c = qobject_cast<QCheckBox*>(w))
            valor = c->isChecked() ? QStringLiteral("-1") : QStringLiteral("0");
        else if (auto* s = qobject_cast<QSpinBox*>(w))
            valor = s->text();
        else if (auto* c = qobject_cast<QComboBox*>(w))
            valor = c->currentText();
        else
            continue;
        texto += w->objectName() + u'=' + valor + u'\n';
    }
    if (!ctb::report::saveTextFile(texto, arquivo))
        throw std::runtime_error(QStringLiteral("Não foi possível gravar o arquivo %1.").arg(arquivo).toStdString());
}

void CarregarLinhasTXT(const QString& arquivo, QWidget& form)
{
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QStringList linhas = ctb::report::fromWindows1252(f.readAll()).split(u'\n');
    for (QString linha : linhas) {
        if (linha.endsWith(u'\r'))
            linha.chop(1);
        const int igual = linha.indexOf(u'=');
        if (igual <= 0)
            continue;
        const QString nome = linha.left(igual), valor = linha.mid(igual + 1);
        if (auto* c = form.findChild<QCheckBox*>(nome)) {
            if (valor == u"-1" || valor == u"0")
                c->setChecked(valor == u"-1");
        } else if (auto* s = form.findChild<QSpinBox*>(nome)) {
            bool ok = false;
            const int n = valor.trimmed().toInt(&ok);
            if (ok)
                s->setValue(n);
        } else if (auto* c = form.findChild<QComboBox*>(nome)) {
            aplicarTexto(*c, valor);
        }
    }
}

}  // namespace ug
