// Every dataset that stores rows saves them for good at once: a post and a
// delete through its rules are seen at once from another attachment, and leave
// nothing pending on the shared transaction for another window's save to commit.
#include "Connection.h"
#include "FrameFixture.h"
#include "uTitulos.h"

#include <functional>
#include <set>

using namespace ctb;
using namespace ctb::db;
using namespace ctb::frame;

namespace {

class GravacaoImediataTest : public FrameTest {
protected:
    // Opens a dataset of links, balances or forecasts on its parameters.
    static Query& aberta(Query& q, std::initializer_list<std::pair<const char*, Value>> params)
    {
        q.close();
        for (const auto& [nome, valor] : params)
            q.setParam(QString::fromLatin1(nome), valor);
        q.open();
        return q;
    }
};

// "F1 = 'v1' and F2 = 'v2'" of the current row: the fixture's values are plain.
QString onde(const DataSet& d, std::initializer_list<const char*> campos)
{
    QStringList partes;
    for (const char* c : campos)
        partes << QStringLiteral("%1 = '%2'").arg(QLatin1String(c), d.fieldByName(QLatin1String(c)).asString());
    return partes.join(QStringLiteral(" and "));
}

}  // namespace

TEST_F(GravacaoImediataTest, APostAndADeleteOfEveryDatasetAreCommittedAtOnce)
{
    TdmCtb& d = data();
    dm->Database1.execute("insert into ACPC6001 (PGLOCAL, NUMERO_DOCUMENTO, CODIGO_FORNECEDOR, SEQUENCIA_DOCUMENTO, "
                          "DATA_EMISSAO, DATA_VCTO, VALOR_DCTO, PGVALORORIGINAL) values ('01', '0000310', '00003', '1', "
                          "'2024-03-05', '2024-03-20', 868, 1000)");
    dm->Database1.execute("insert into ACBC01DLPA (DLPASEQUENCIA, DLPACODHISTFATO, DLPADESCFATO) values (1, 'F1', 'Lucro')");
    dm->Database1.execute("alter sequence GENDLPASEQUENCIA restart with 1");
    dm->IBTransaction1().commitRetaining();

    struct Caso {
        const char* conjunto;
        const char* tabela;
        std::function<Query&()> gravar;  // a new row posted through the rules, left current
        std::initializer_list<const char*> chave;
    };
    const Caso casos[] = {
        {"quCtbHistorico", "ACBC16HC",
         [&]() -> Query& {
             d.CarregaCtbHistorico(0);
             Query& q = d.quCtbHistorico;
             q.append();
             q.fieldByName("HCCODIGO").setValue(907);
             q.fieldByName("HCDESCRICAO").setValue("Pago em dinheiro");
             q.post();
             return q;
         },
         {"HCCODIGO"}},
        {"quLFLancDCTF", "ALFM22ED",
         [&]() -> Query& {
             Query& q = d.quLFLancDCTF;
             q.open();
             q.append();
             q.post();
             return q;
         },
         {"EDCODIGO"}},
        {"quLFImposto", "ALFC30IM",
         [&]() -> Query& {
             Query& q = d.quLFImposto;
             q.open();
             q.append();
             q.fieldByName("IMDESCRICAO").setValue("IOF");
             q.post();
             return q;
         },
         {"IMCODIGO"}},
        {"quLFFaixasEPP", "ALFC29EF",
         [&]() -> Query& {
             Query& q = d.quLFFaixasEPP;
             q.open();
             q.append();
             q.fieldByName("EFCODIGO").setValue(9);
             q.fieldByName("EFVALORFINAL").setValue(1000);
             q.post();
             return q;
         },
         {"EFCODIGO"}},
        {"quCtbContas", "ACBC15PC",
         [&]() -> Query& {
             d.CarregaCtbConta(0, 1);
             Query& q = d.quCtbContas;
             q.append();
             q.fieldByName("PCCODIGO").setValue(900);
             q.fieldByName("PCDESCRICAO").setValue("Conta Teste");
             q.fieldByName("PCORDENACAO").setValue("11301900");
             q.post();
             return q;
         },
         {"PCCODIGO", "PACODIGO"}},
        {"quCtbContasLalur", "ACBC15PC",
         [&]() -> Query& {
             Query& q = aberta(d.quCtbContasLalur, {{"empresaativa", 1}, {"codigoconta", 0}});
             q.append();
             q.fieldByName("PCCODIGO").setValue(901);
             q.fieldByName("PCDESCRICAO").setValue("Conta do LALUR");
             q.fieldByName("PCORDENACAO").setValue("11301901");
             q.post();
             return q;
         },
         {"PCCODIGO", "PACODIGO"}},
        {"quCtbCtaDesc", "ACBC15DC",
         [&]() -> Query& {
             d.CarregaCtbConta(5, 1);
             Query& q = aberta(d.quCtbCtaDesc, {{"conta", 5}, {"empresa", 1}});
             q.append();
             q.fieldByName("DCCODIGO").setValue(6);
             q.post();
             return q;
         },
         {"DCID", "PCCODIGO", "PACODIGO", "DCCODIGO"}},
        {"quCtbCtaCC", "ACBC15DC",
         [&]() -> Query& {
             d.CarregaCtbConta(5, 1);
             Query& q = aberta(d.quCtbCtaCC, {{"conta", 5}, {"empresa", 1}});
             q.append();
             q.fieldByName("DCCODIGO").setValue(2);
             q.post();
             return q;
         },
         {"DCID", "PCCODIGO", "PACODIGO", "DCCODIGO"}},
        {"quCtbSaldo", "ACBC21SC",
         [&]() -> Query& {
             Query& q = aberta(d.quCtbSaldo, {{"Periodo", QDateTime(QDate(2024, 5, 1), QTime(0, 0))}, {"Empresa", 1}});
             q.append();
             q.fieldByName("SCPERIODO").setText("05/24");
             q.fieldByName("PCCODIGO").setValue(5);
             q.fieldByName("MOMOEDA").setValue("00");
             driver.expectWarning("Saldo da conta 5 gravado.");
             q.post();
             return q;
         },
         {"PCCODIGO", "PACODIGO", "MOMOEDA"}},
        {"quCtbPrevisao", "ACBC22FC",
         [&]() -> Query& {
             Query& q = d.quCtbPrevisao;
             q.open();
             q.append();
             q.fieldByName("PCCODIGO").setValue(5);
             q.fieldByName("CCCODIGO").setValue(2);
             q.fieldByName("FCPERIODO").setValue("052024");
             q.post();
             return q;
         },
         {"PCCODIGO", "CCCODIGO", "FCPERIODO"}},
        {"quCtbLancVar", "ACBM19VC",
         [&]() -> Query& {
             d.CarregaVariacaoLancamento(5, 6, "00");
             Query& q = d.quCtbLancVar;
             q.append();
             q.fieldByName("DCCODIGO").setValue(6);
             q.fieldByName("LCSEQUENCIA").setValue(5);
             q.fieldByName("MOMOEDA").setValue("00");
             q.fieldByName("VCVALORDEBITO").setValue(10);
             q.post();
             return q;
         },
         {"DCCODIGO", "LCSEQUENCIA", "MOMOEDA"}},
        {"quCtbLancRel", "ACBM19LCRE",
         [&]() -> Query& {
             Query& q = d.quCtbLancRel;
             q.open();
             q.append();
             q.fieldByName("LCRECODIGO").setValue(77);
             q.fieldByName("PACODIGO").setValue(1);
             q.fieldByName("LCCODIGO").setValue(5);
             q.post();
             return q;
         },
         {"LCRECODIGO", "PACODIGO", "LCCODIGO"}},
        {"quCtbLalur", "ACBM30LA",
         [&]() -> Query& {
             dm->AbreEmpProc();
             Query& q = d.quCtbLalur;
             q.open();
             q.append();
             q.fieldByName("LAPARTEA").setValue(5);
             q.fieldByName("LAVALOR").setValue(100);
             q.post();
             return q;
         },
         {"LACODIGO"}},
        {"quLFGuiaEPP", "ALFC26EG",
         [&]() -> Query& {
             Query& q = d.quLFGuiaEPP;
             q.setParam("egCodigo", 0);
             q.open();
             q.append();
             q.fieldByName("EGPERIODO").setText("03/24");
             q.post();
             return q;
         },
         {"EGCODIGO"}},
        {"quLFRet", "ALFM40IC",
         [&]() -> Query& {
             EXPECT_TRUE(ug::CarregaPagarCorrente("01", "0000310", "00003", "1"));
             d.CarregaLFRetencao("0000310", "00003", "1", "01", "P");
             Query& q = d.quLFRet;
             q.append();
             q.fieldByName("IMCODIGO").setAsInteger(5);
             q.post();
             return q;
         },
         {"ICCODIGO"}},
        {"quCtbDLPAFatContab", "ACBC01DLPA",
         [&]() -> Query& {
             Query& q = d.quCtbDLPAFatContab;
             q.open();
             q.append();
             q.fieldByName("DLPACODHISTFATO").setValue("F9");
             q.fieldByName("DLPADESCFATO").setValue("Reserva legal");
             q.post();
             return q;
         },
         {"DLPASEQUENCIA"}},
        {"quCtbDLPADemonstracoes", "ACBM01DLPA",
         [&]() -> Query& {
             Query& q = d.quCtbDLPADemonstracoes;
             q.open();
             q.append();
             q.fieldByName("PCCODIGO").setValue(5);
             q.fieldByName("DLPERIODO").setValue(QDateTime(QDate(2024, 12, 31), QTime(0, 0)));
             q.post();
             return q;
         },
         {"DLSEQUENCIA"}},
        {"quCtbDLPADemoIte", "ACBMITDLPA",
         [&]() -> Query& {
             Query& s = d.quCtbDLPADemonstracoes;
             s.open();
             s.append();
             s.fieldByName("PCCODIGO").setValue(5);
             s.fieldByName("DLPERIODO").setValue(QDateTime(QDate(2023, 12, 31), QTime(0, 0)));
             s.post();
             Query& q = aberta(d.quCtbDLPADemoIte, {{"Seq", s.fieldByName("DLSEQUENCIA").value()}});
             q.append();
             q.fieldByName("DLPASEQUENCIA").setValue(1);
             q.fieldByName("DLITVALORFATO").setValue(50);
             q.post();
             return q;
         },
         {"DLITSEQUENCIA"}},
        {"quClasRecGNRE", "AFVC12RECGNRE",
         [&]() -> Query& {
             const qint64 classificacao = scalar("select first 1 CODIGO from AFVC1201 order by CODIGO").asInt();
             d.AbreClasRecGNRE(QString());
             Query& q = d.quClasRecGNRE;
             q.append();
             q.fieldByName("RECODIGO_CF").setValue(classificacao);
             q.fieldByName("REESTADO").setValue("SP");
             q.fieldByName("RECONVENIO").setValue("ICMS 52/2017");
             q.post();
             return q;
         },
         {"RECODIGO"}},
        {"quCXContas", "ACXC9001",
         [&]() -> Query& {
             Query& q = dm->quCXContas;
             q.open();
             q.append();
             q.fieldByName("CONTA").setValue("000900");
             q.fieldByName("DESCRICAO").setValue("Conta Teste");
             q.fieldByName("CONTA_CONTABIL").setValue("000900");
             q.fieldByName("TIPO_CONTA").setValue("A");
             q.fieldByName("XCNIVEL").setValue("7");
             q.post();
             return q;
         },
         {"CONTA"}},
    };

    Connection outra(params);
    outra.open();
    std::set<QString> vistos;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.conjunto);
        vistos.insert(QString::fromLatin1(c.conjunto));
        Query& q = c.gravar();
        ASSERT_EQ(q.state(), DataSetState::Browse);
        const QString contagem =
            QStringLiteral("select count(*) from %1 where %2").arg(QLatin1String(c.tabela), onde(q, c.chave));
        EXPECT_EQ(outra.scalar(contagem).asInt(), 1) << "post";
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork()) << "post";
        q.deleteRecord();
        EXPECT_EQ(outra.scalar(contagem).asInt(), 0) << "delete";
        EXPECT_FALSE(dm->IBTransaction1().hasPendingWork()) << "delete";
        q.close();
    }
    // Every dataset of the data module that can store a row is among them.
    for (const char* nome :
         {"quCtbHistorico", "quCtbContas", "quCtbLanc", "quCtbLancVar", "quCtbCtaDesc", "quCtbLancRel", "quLFImposto",
          "quLFFaixasEPP", "quLFLancDCTF", "quCtbCtaCC", "quCtbPesqDRE", "quCtbLalur", "quCtbSaldo", "quCtbPrevisao",
          "quCtbContasLalur", "quCtbSaldoConsolidado", "quLFOperacao", "quLFMovISS", "quLFReceitaGNRE", "QuGNREMov",
          "quClasRecGNRE", "quLFApuracaoImp", "quLFLancApuracaoImp", "quSitApuracaoImp", "quTipoImposto", "quLFGuiaEPP",
          "quLFRet", "quCtbTermo", "quCtbDLPAFatContab", "quCtbDLPADemonstracoes", "quCtbDLPADemoIte"}) {
        Query* q = d.queryByName(QString::fromLatin1(nome));
        ASSERT_NE(q, nullptr) << nome;
        // The rest commit in their rules already and have tests of their own.
        static const std::set<QString> jaGravavam{"quCtbLanc", "quLFOperacao", "quLFMovISS", "quLFReceitaGNRE",
                                                  "quLFApuracaoImp", "quLFLancApuracaoImp", "quCtbTermo"};
        if (q->canModify() && !jaGravavam.count(QString::fromLatin1(nome)))
            EXPECT_TRUE(vistos.count(QString::fromLatin1(nome))) << nome;
    }
}
