#pragma once
// What the conversion benchmarks print for their floor: a converted document's
// book rows as inserts with their stored values (keys written in, so the floor
// draws no generator), and its totals' update.
#include "Statement.h"
#include "uLFConvItens.h"

#include <cstdio>

// Each book row of the document in `tabela` as the writer `escritor` names its columns.
inline void imprimirInsercoes(ctb::db::Connection& c, ctb::fiscal_conversion::TabelaLivro tabela,
                              ctb::fiscal_conversion::Escritor escritor, int documento)
{
    using namespace ctb::fiscal_conversion;
    const QStringList& colunas = ColunasLivro(tabela, escritor);
    QStringList parametros;
    for (const QString& coluna : colunas)
        parametros << u':' + coluna;
    const QString insercao = QStringLiteral("insert into %1 (%2) values (%3)")
                                 .arg(NomeTabela(tabela), colunas.join(u','), parametros.join(u','));
    ctb::db::Statement s(c, QStringLiteral("select %1 from %2 where FMNFCODIGO = :d order by 1")
                                .arg(colunas.join(u','), NomeTabela(tabela)));
    s.setParam(QStringLiteral("d"), documento);
    s.execute();
    while (s.fetch()) {
        ctb::db::Params valores;
        for (int i = 0; i < colunas.size(); ++i)
            valores.emplace_back(colunas[i], s.value(i));
        std::printf("%s;\n", qPrintable(InstrucaoComValores(insercao, valores)));
    }
}

// The twelve totals the conversion sets on a document after its lines.
inline const QStringList& TotaisDocumento()
{
    static const QStringList totais = {"FMNFICMSBASE",   "FMNFICMSVALOR",   "FMNFICMSSTBASE",     "FMNFICMSSTVALOR",
                                       "FMNFIPIVALOR",   "FMNFPISBASE",     "FMNFPISVALOR",       "FMNFPISVALORRET",
                                       "FMNFCOFINSBASE", "FMNFCOFINSVALOR", "FMNFCOFINSVALORRET", "FMNFISSVALOR"};
    return totais;
}

// "update ALFM20NF set <total> = :<total>, ... where FMNFCODIGO = :FMNFCODIGO".
inline QString AtualizacaoTotais()
{
    QStringList atribuicoes;
    for (const QString& t : TotaisDocumento())
        atribuicoes << QStringLiteral("%1 = :%1").arg(t);
    return QStringLiteral("update ALFM20NF set %1 where FMNFCODIGO = :FMNFCODIGO").arg(atribuicoes.join(u','));
}
