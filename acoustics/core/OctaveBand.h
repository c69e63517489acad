#pragma once

namespace quanvel::acoustics
{

// One band of a band set: its edges, exact centre and nominal (rounded) centre, in Hz.
class OctaveBand
{
public:
    OctaveBand() = default;
    OctaveBand(double lower, double centre, double upper, double nominal)
        : lower_(lower), centre_(centre), upper_(upper), nominal_(nominal)
    {
    }
    OctaveBand(const OctaveBand&) = default;
    OctaveBand& operator=(const OctaveBand&) = default;
    virtual ~OctaveBand() = default;

    double getLower() const { return lower_; }
    double getCentre() const { return centre_; }
    double getUpper() const { return upper_; }
    double getNominal() const { return nominal_; }

private:
    double lower_ = 0.0;
    double centre_ = 0.0;
    double upper_ = 0.0;
    double nominal_ = 0.0;
};

} // namespace quanvel::acoustics
