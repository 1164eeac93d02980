#include "TavoEst70.h"

#include "Statement.h"
#include "Udatamod.h"

namespace ug {

namespace {

class EstoqueDasNotas : public ProvedorEstoque {
public:
    ctb::Currency PosicaoEstoquePassado(const QString& produto, const QDate& data) override
    {
        // The connection keeps the text prepared: the SINTEGRA file asks once per balance row.
        ctb::db::Statement s(dmGlobal->Database1, InstrucaoPosicaoEstoque());
        s.setParam(QStringLiteral("produto"), produto);
        s.setParam(QStringLiteral("data"), data);
        s.execute();
        return s.fetch() ? s.value(0).asCurrency() : ctb::Currency();
    }
};

std::shared_ptr<ProvedorEstoque>& instalado()
{
    static std::shared_ptr<ProvedorEstoque> p;
    return p;
}

}  // namespace

QString InstrucaoPosicaoEstoque()
{
    // The date is kept off its index ("+ 0"): ANDed to the product's, the
    // engine would read every item up to the date for each product.
    return QStringLiteral("select sum(case when O.TIPO_OP in ('0', '5', 'A', 'D') then I.QUNATIDADEPRODUTO "
                          "else -I.QUNATIDADEPRODUTO end) "
                          "from ACEM14IT I left join AFVC0901 O on O.COD_OP = I.COD_OP "
                          "where upper(I.CODIGOPRODUTO) = upper(:produto) and I.DATA + 0 <= :data "
                          "and coalesce(trim(I.BAIXA), '') in ('S', '')");
}

ctb::Currency PosicaoEstoquePassado(const QString& produto, const QDate& data)
{
    if (instalado())
        return instalado()->PosicaoEstoquePassado(produto, data);
    static EstoqueDasNotas padrao;
    return padrao.PosicaoEstoquePassado(produto, data);
}

void InstalarProvedorEstoque(std::shared_ptr<ProvedorEstoque> provedor) { instalado() = std::move(provedor); }

}  // namespace ug
