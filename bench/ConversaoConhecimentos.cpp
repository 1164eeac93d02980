// The transport-document (CT-e) conversion of one month as the conversion window
// runs it, whole process: start, attach, select March 2024's authorised CT-e, and
// per CT-e the earlier conversion deleted, the book document, item, line and
// totals as one unit, then commit-retaining. Prints the time of the loop measured
// inside. With --sql (on a copy of the same database) it converts as well and
// prints what the floor runs: per CT-e the deletes of its earlier conversion, the
// inserts with the values converted (keys written in), the totals' update and a
// commit.
//
//   bench_conversao_conhecimentos DATABASE [--sql]
#include "InicioBench.h"
#include "LivroSQL.h"
#include "Statement.h"
#include "TavoCtb70.h"
#include "uLFConv.h"
#include "uLFConvItens.h"
#include "uLFConversor.h"

#include <QElapsedTimer>
#include <cstdio>

using namespace ctb::fiscal_conversion;

namespace {

// The book documents of the CT-e by its origin key.
QList<int> documentosDoConhecimento(ctb::db::Connection& c, const ctb::db::DataSet& cte)
{
    ctb::db::Statement s(c, QStringLiteral("select FMNFCODIGO from ALFM20NF where MEDOCUMENTO = :d and MEEMITENTE = :e "
                                           "and MESERIE = :s and MEOPERACAO = :o and MELOCAL = :l"));
    const std::pair<const char*, const char*> chave[] = {
        {"d", "TCNUMERO"}, {"e", "CLEXPEDIDOR"}, {"s", "TCSERIE"}, {"o", "OFCODIGO"}, {"l", "TCFILIAL"}};
    for (const auto& [p, coluna] : chave)
        s.setParam(QLatin1String(p), cte.fieldByName(QLatin1String(coluna)).value());
    s.execute();
    QList<int> out;
    while (s.fetch())
        out << int(s.value(0).asInt());
    return out;
}

void imprimirDocumento(ctb::db::Connection& c, int documento)
{
    for (TabelaLivro t : {TabelaLivro::Documento, TabelaLivro::Item, TabelaLivro::Linha})
        imprimirInsercoes(c, t, Escritor::Conhecimento, documento);
    const QStringList& colunas = TotaisDocumento();
    ctb::db::Statement s(c, QStringLiteral("select %1 from ALFM20NF where FMNFCODIGO = :d").arg(colunas.join(u',')));
    s.setParam(QStringLiteral("d"), documento);
    s.execute();
    s.fetch();
    ctb::db::Params valores = {{QStringLiteral("FMNFCODIGO"), documento}};
    for (int i = 0; i < colunas.size(); ++i)
        valores.emplace_back(colunas[i], s.value(i));
    std::printf("%s;\n", qPrintable(InstrucaoComValores(AtualizacaoTotais(), valores)));
}

}  // namespace

int main(int argc, char** argv)
{
    InicioBench inicio(argc, argv, 1, "DATABASE [--sql]");
    ug::TdmGlobal& dm = inicio.dm();
    const bool sql = argc > 2 && QByteArray(argv[2]) == "--sql";

    QElapsedTimer clock;
    clock.start();
    ::CriarDataCtb();  // the group table the item is numbered in
    ctb::db::Query quConhecimentos(dm.Database1, QStringLiteral("quConhecimentos"));
    const int total = PesquisarConhecimentos(quConhecimentos, QStringLiteral("01/03/24"), QStringLiteral("31/03/24"),
                                             QString(), QString());
    const auto conversor = ConversorDaJanela();
    QStringList mensagens;
    for (quConhecimentos.first(); !quConhecimentos.eof(); quConhecimentos.next()) {
        if (sql)
            for (const int anterior : documentosDoConhecimento(dm.Database1, quConhecimentos))
                for (const char* tabela : {"ALFM20NF", "ALFM2001", "ALFM20IT"})
                    std::printf("delete from %s where FMNFCODIGO = %d;\n", tabela, anterior);
        conversor->ConversaoItensPorOperacaoAliquotasConhecimentos(quConhecimentos, OpcoesConversao{}, mensagens);
        dm.IBTransaction1().commitRetaining();
        if (sql) {
            for (const int documento : documentosDoConhecimento(dm.Database1, quConhecimentos))
                imprimirDocumento(dm.Database1, documento);
            std::printf("commit;\n");
        }
    }
    const qint64 ns = clock.nsecsElapsed();
    const qint64 linhas = dm.Database1.scalar(QStringLiteral("select count(*) from ALFM2001")).asInt();
    if (!sql)
        std::printf("%d CT-e, %lld lines, %.0f ms, %lld messages\n", total, linhas, ns / 1e6,
                    static_cast<long long>(mensagens.size()));
    ::DestruirDataCtb();
    return mensagens.isEmpty() ? 0 : 1;
}
