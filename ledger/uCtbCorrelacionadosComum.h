#pragma once
// What the correlated-entries window's files share: its abort prefix, the walk
// over a memory table and a grid row read as the entry routine's arguments.

#include "DataSet.h"
#include "Field.h"
#include "uLancamento.h"
#include "uMensagens.h"

#include <QString>
#include <functional>

namespace ctb::ledger::correlacionados {

inline const QString kAbortada = QStringLiteral("Aviso: operação abortada.\r");

// The rows of a memory table walked with its controls disabled, back on its row.
inline void percorrer(db::DataSet& d, const std::function<void()>& fn)
{
    if (!d.isActive() || d.isEmpty())
        return;
    d.disableControls();
    const db::Bookmark aqui = d.bookmark();
    struct Volta {
        db::DataSet& d;
        const db::Bookmark& b;
        ~Volta()
        {
            d.gotoBookmark(b);
            d.enableControls();
        }
    } volta{d, aqui};
    for (d.first(); !d.eof(); d.next())
        fn();
}

// A failed write or read: "Erro: " and its text; a silent abort goes on as it is.
inline void mostrarFalha(const std::exception& e)
{
    if (ug::OperacaoAbortada(e))
        throw;
    ug::MostraErro(QStringLiteral("Erro: ") + ug::TratarExcecao(e));
}

inline int inteiro(db::DataSet& d, const char* campo) { return int(d.fieldByName(QLatin1String(campo)).asInteger()); }

// The current leg as the entry routine takes it; `tipo` "P" main, "C" counter.
inline ug::DadosLancamento dadosPerna(db::DataSet& d, const QString& tipo)
{
    auto campo = [&](const char* n) -> db::Field& { return d.fieldByName(QLatin1String(n)); };
    ug::DadosLancamento x;
    x.conta = inteiro(d, "PCCODIGO");
    x.lote = inteiro(d, "LCLOTE");
    x.historico = campo("LCHISTORICO").asString();
    x.debito = campo("LCVALORDEBITO").asCurrency();
    x.credito = campo("LCVALORCREDITO").asCurrency();
    x.data = campo("LCDATALANCAMENTO").asDate();
    x.documento = campo("LCDOCUMENTO").asString();
    x.empresa = inteiro(d, "PACODIGO");
    x.historicoCodigo = inteiro(d, "HCCODIGO");
    x.centroCusto = inteiro(d, "CCCODIGO");
    x.tipo = tipo;
    x.movimentoTipo = QStringLiteral("MA");
    return x;
}

}  // namespace ctb::ledger::correlacionados
