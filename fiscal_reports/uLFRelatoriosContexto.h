#pragma once
// What a search of the fiscal-book report window hands its loaders and builders:
// the window's values, read from its controls once per search, so that they
// never read a control and run without the window.

#include <QDate>
#include <QList>
#include <QString>
#include <optional>

namespace ctb::fiscal_reports {

struct ContextoRelatorio {
    QString relatorio;   // the report key, "Apuração > ICMS"
    QList<bool> opcoes;  // cklsOpcoesRel, ticked or not by position
    bool opcao(int indice) const { return indice >= 0 && indice < opcoes.size() && opcoes.at(indice); }

    // The filter set, texts as typed (untrimmed); a date edit left blank or
    // holding no date gives nothing.
    std::optional<QDate> dataDe, dataAte;
    QString nroDctoDe, nroDctoAte;
    QString codCliForDe, codCliForAte;
    QString movimento;  // first letter of cbMovimento: "A"
    QString serie;      // quoted series, "'01', '02'"
    QString filial;
    QString cfop;       // quoted CFOPs

    QString serieCupom;  // "RZ" or "03"
    bool gravarSaldosSPED = false;
    QString mesIniSaldo, anoIniSaldo;  // the company's first SPED month and year, as typed
    bool somarICMSUFRemetente = false;
    bool visualizadorFAST = false;
    QString livro, pagina;
    QString filialCorrente;  // the base module's current branch
};

}  // namespace ctb::fiscal_reports
