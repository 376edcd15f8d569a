/*
 * Declares the connector format over one shape, held by reference, so the format must not outlive
 * that shape; each end is glued to a shape at a numbered site.
 */
#pragma once

#include "platform/excel/ConnectorFormat.h"

namespace quillfen::standin {

class StandinShape;

// Begin and End calls are mirror pairs, working on the connector's begin_ and end_ records.
class StandinConnectorFormat : public excel::ConnectorFormat {
public:
    explicit StandinConnectorFormat(StandinShape& connector) : connector_(connector) {}

    void BeginConnect(const std::shared_ptr<excel::Shape>& shape, long site) override;
    void EndConnect(const std::shared_ptr<excel::Shape>& shape, long site) override;
    void BeginDisconnect() override;
    void EndDisconnect() override;
    bool BeginConnected() override;
    bool EndConnected() override;
    std::shared_ptr<excel::Shape> BeginConnectedShape() override;
    std::shared_ptr<excel::Shape> EndConnectedShape() override;
    long BeginConnectionSite() override;
    long EndConnectionSite() override;
    long Type() override;
    void SetType(long type) override;

private:
    StandinShape& connector_;
};

}  // namespace quillfen::standin
