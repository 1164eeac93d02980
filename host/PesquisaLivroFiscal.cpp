#include "PesquisaLivroFiscal.h"

#include "Messages.h"
#include "Modulos.h"

void PesquisaLivroFiscal(Modulo& contabil)
{
    using Seleciona = int(int*, char*, int);
    auto* seleciona = contabil.simbolo<Seleciona>("SelecionaLFMovimento");
    if (!seleciona) {
        ctb::ui::msg::error(QStringLiteral("O módulo contábil não tem a pesquisa do livro fiscal."));
        return;
    }
    int codigo = 0;
    char tipo[16] = {};
    if (!seleciona(&codigo, tipo, sizeof tipo)) {
        ctb::ui::msg::plain(QStringLiteral("Nenhuma escolha."));
        return;
    }
    ctb::ui::msg::plain(QStringLiteral("Código: %1\rTipo: %2").arg(codigo).arg(QString::fromUtf8(tipo)));
}
