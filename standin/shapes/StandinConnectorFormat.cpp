/*
 * Glues and unglues the two ends of a connector shape and answers where they are glued. An end
 * counts as glued while its site is above 0. Queries first pass the end through the connector's
 * EndPoint, and a call that needs a glued end throws Failed when the site is 0. Connecting writes
 * the end through Connect, then calls GluedBy on the target, then LineChanged.
 */
#include "standin/shapes/StandinConnectorFormat.h"

#include "runtime/VbError.h"
#include "standin/shapes/StandinShape.h"

namespace quillfen::standin {

namespace {

// Builds the error text from the member name, e.g. "BeginConnect method of ConnectorFormat class
// failed".
VbError Failed(const char* member) {
    return VbError(vberr::kApplicationDefined, std::string(member) + " method of ConnectorFormat class failed");
}

// Glues one end: the target must be a live shape of the same sheet with
// that site.
template <class End>
std::shared_ptr<StandinShape> Connect(StandinShape& connector, End& end, const std::shared_ptr<excel::Shape>& shape,
                                      long site, const char* member) {
    // A null handle, or one that is not a StandinShape, casts to null and fails the same way as a
    // dead target or the connector itself.
    auto target = std::dynamic_pointer_cast<StandinShape>(shape);
    if (!target || !target->Alive() || target.get() == &connector) throw Failed(member);
    const long count = target->ConnectionSiteCount();
    // A shape with no connection sites refuses every site, since 1 > 0. Every check comes before
    // the end is written, so a refused call leaves the old glue in place.
    if (site < 1 || site > count) throw VbError(vberr::kApplicationDefined, "The specified value is out of range.");
    // The shape itself, not the handle it came by (which may share another
    // owner): the glue lets go when the shape goes.
    end.shape = target->Self();
    end.site = site;
    return target;
}

}  // namespace

void StandinConnectorFormat::BeginConnect(const std::shared_ptr<excel::Shape>& shape, long site) {
    connector_.Use("ConnectorFormat.BeginConnect");
    // GluedBy runs only after Connect has written the end, and LineChanged runs last, once both
    // sides are set.
    Connect(connector_, connector_.cold_->begin_, shape, site, "BeginConnect")->GluedBy(connector_);
    connector_.LineChanged();
}

void StandinConnectorFormat::EndConnect(const std::shared_ptr<excel::Shape>& shape, long site) {
    connector_.Use("ConnectorFormat.EndConnect");
    Connect(connector_, connector_.cold_->end_, shape, site, "EndConnect")->GluedBy(connector_);
    connector_.LineChanged();
}

void StandinConnectorFormat::BeginDisconnect() {
    connector_.Use("ConnectorFormat.BeginDisconnect");
    // There is no check that the end is glued: disconnecting an unglued end goes straight to
    // FreezeEnd.
    connector_.FreezeEnd(connector_.cold_->begin_);
}

void StandinConnectorFormat::EndDisconnect() {
    connector_.Use("ConnectorFormat.EndDisconnect");
    connector_.FreezeEnd(connector_.cold_->end_);
}

bool StandinConnectorFormat::BeginConnected() {
    connector_.Use("ConnectorFormat.BeginConnected");
    connector_.EndPoint(connector_.cold_->begin_);  // an end whose shape is gone comes unglued
    return connector_.cold_->begin_.site > 0;
}

bool StandinConnectorFormat::EndConnected() {
    connector_.Use("ConnectorFormat.EndConnected");
    connector_.EndPoint(connector_.cold_->end_);  // an end whose shape is gone comes unglued
    return connector_.cold_->end_.site > 0;
}

std::shared_ptr<excel::Shape> StandinConnectorFormat::BeginConnectedShape() {
    connector_.Use("ConnectorFormat.BeginConnectedShape");
    connector_.EndPoint(connector_.cold_->begin_);
    if (connector_.cold_->begin_.site == 0) throw Failed("BeginConnectedShape");
    // lock answers the target, which the end holds weakly; EndPoint above has already unglued an
    // end whose shape is gone.
    return connector_.cold_->begin_.shape.lock();
}

std::shared_ptr<excel::Shape> StandinConnectorFormat::EndConnectedShape() {
    connector_.Use("ConnectorFormat.EndConnectedShape");
    connector_.EndPoint(connector_.cold_->end_);
    if (connector_.cold_->end_.site == 0) throw Failed("EndConnectedShape");
    return connector_.cold_->end_.shape.lock();
}

long StandinConnectorFormat::BeginConnectionSite() {
    connector_.Use("ConnectorFormat.BeginConnectionSite");
    connector_.EndPoint(connector_.cold_->begin_);
    if (connector_.cold_->begin_.site == 0) throw Failed("BeginConnectionSite");
    return connector_.cold_->begin_.site;
}

long StandinConnectorFormat::EndConnectionSite() {
    connector_.Use("ConnectorFormat.EndConnectionSite");
    connector_.EndPoint(connector_.cold_->end_);
    if (connector_.cold_->end_.site == 0) throw Failed("EndConnectionSite");
    return connector_.cold_->end_.site;
}

long StandinConnectorFormat::Type() {
    connector_.Use("ConnectorFormat.Type");
    return connector_.cold_->connectorType_;
}

void StandinConnectorFormat::SetType(long type) {
    connector_.Use("ConnectorFormat.Type");
    // Types run from 1 to 3; a refused type keeps the old one and skips LineChanged.
    if (type < 1 || type > 3) throw VbError(vberr::kApplicationDefined, "The specified value is out of range.");
    connector_.cold_->connectorType_ = type;
    connector_.LineChanged();
}

}  // namespace quillfen::standin
